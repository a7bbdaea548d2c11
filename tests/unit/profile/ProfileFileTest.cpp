/*
 * Drives ProfileFile wholly in memory. A test parses a literal with FromText, reads it through
 * ReadValue or the typed reads, or writes to it and compares Text() with the exact text expected.
 * Comparing whole texts also catches a write that disturbs lines it had no business with. Where
 * the question is what a later reader would see, the written text is parsed once more into a
 * second object, so that nothing held in the first one can hide a fault. Reads and writes must
 * agree on which of several sections or keys of one name counts, and that is the first.
 */
#include "platform/profile/ProfileFile.h"

#include <gtest/gtest.h>

using namespace profile;
namespace {

TEST(ProfileFile, ReadsValuesByTheWindowsRules) {
  struct Case {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    // An absent key and an empty value are different answers: std::nullopt means that no such key
    // was found, while "" means that the key stands there with nothing after its equals sign.
    std::optional<std::string> expected;
  };
  // The first text is cut to the limit. The second has exactly the permitted length, so in its
  // case the two quotes make the raw text two characters too long, and it comes back whole only if
  // the quotes go before the cut.
  const std::string longValue(3000, 'x');
  const std::string limit(ProfileFile::MaxValueLength, 'x');
  // Three cases are easy to misjudge. With "[A]", "j=1", "[a]", "k=2" a read of k in A finds
  // nothing, because the search ends with the first section of that name. "[B" lacks its bracket
  // and opens no section, so the k=1 below it still belongs to A. Of two pairs of quotes just the
  // outer one goes, which leaves "x" in its quotes.
  const Case cases[] = {
      {"names without regard to case", "[program]\nDEBUG=1\n", "Program", "Debug", "1"},
      {"blanks around names", "  [ Devices ]  \n\t Device Name  =Gen\n", "devices", "device name",
       "Gen"},
      {"blanks of the value", "[A]\nk= \t a b \t \n", "A", "k", "a b"},
      {"double quotes", "[A]\nk= \" a \" \n", "A", "k", " a "},
      {"single quotes", "[A]\nk='x'\n", "A", "k", "x"},
      {"one pair of quotes only", "[A]\nk=\"\"x\"\"\n", "A", "k", "\"x\""},
      {"quotes that do not pair", "[A]\nk=\"x'\n", "A", "k", "\"x'"},
      {"a lone quote", "[A]\nk=\"\n", "A", "k", "\""},
      {"empty value", "[A]\nk=\n", "A", "k", ""},
      {"empty quoted value", "[A]\nk=\"\"\n", "A", "k", ""},
      {"equals sign inside the value", "[A]\nk=a=b\n", "A", "k", "a=b"},
      {"at most 2047 characters", "[A]\nk=" + longValue + "\n", "A", "k", limit},
      {"limit after the quotes", "[A]\nk=\"" + limit + "\"\n", "A", "k", limit},
      {"first of two keys", "[A]\nk=1\nK=2\n", "A", "k", "1"},
      {"first of two sections", "[A]\nj=1\n[a]\nk=2\n", "A", "k", std::nullopt},
      {"key of the first of two sections", "[A]\nk=1\n[a]\nk=2\n", "a", "k", "1"},
      {"key of another section", "[A]\nk=1\n[B]\n", "B", "k", std::nullopt},
      {"missing section", "[A]\nk=1\n", "C", "k", std::nullopt},
      {"missing key", "[A]\nk=1\n", "A", "j", std::nullopt},
      {"key before any section", "k=1\n[A]\n", "A", "k", std::nullopt},
      {"comment", "[A]\n;k=1\n", "A", "k", std::nullopt},
      {"indented comment", "[A]\n  ; k=1\nk=2\n", "A", "k", "2"},
      {"line without equals sign", "[A]\nk\nk=3\n", "A", "k", "3"},
      {"header with text after it", "[A] ; main\nk=1\n", "A", "k", "1"},
      {"header without its bracket", "[A]\n[B\nk=1\n", "A", "k", "1"},
      {"CRLF line ends", "[A]\r\nk=v\r\nj=w\r\n", "A", "k", "v"},
      {"last line without line end", "[A]\r\nk=v", "A", "k", "v"},
      {"carriage return at the very end", "[A]\r\nk=v\r", "A", "k", "v"},
      {"two carriage returns before the line feed", "[A]\nk=8000\r\r\n", "A", "k", "8000"},
      {"byte order mark", "\xEF\xBB\xBF[A]\nk=v\n", "A", "k", "v"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProfileFile::FromText(c.text).ReadValue(c.section, c.key), c.expected) << c.name;
  }
}

TEST(ProfileFile, TypedReadsFallBackOnWhatDoesNotParse) {
  // The values mix what parses with what does not, and the fallbacks below differ from the values
  // expected of the file wherever a good value is read, so a parse that fails shows up.
  const ProfileFile file = ProfileFile::FromText(
      "[Program]\nDebug=yes\nXPlook=1\nChannelL=-3\nChannelR=0\n"
      "[Calibration]\nZero left=0x\nZero right=-12\nMaxLevel=$3E80\nMaxVoltage=0,2\n"
      "[Range1]\nCalFactorL=1.5\nCalFactorR=\n");
  // "yes" is no number, so the fallback decides. Asking with false and then with true proves that
  // the answer comes from the fallback and not from the word.
  EXPECT_FALSE(file.ReadBool("Program", "Debug", false));
  EXPECT_TRUE(file.ReadBool("Program", "Debug", true));
  EXPECT_TRUE(file.ReadBool("Program", "XPlook", false));
  // A negative number counts as true as well: -3 must override the fallback false, just as 0 below
  // must override the fallback true.
  EXPECT_TRUE(file.ReadBool("Program", "ChannelL", false));
  EXPECT_FALSE(file.ReadBool("Program", "ChannelR", true));
  EXPECT_TRUE(file.ReadBool("Program", "Missing", true));

  EXPECT_EQ(file.ReadInteger("Calibration", "Zero left", 7), 7);
  EXPECT_EQ(file.ReadInteger("Calibration", "Zero right", 7), -12);
  // The dollar sign marks hexadecimal: 3E80 is 3 * 4096 + 14 * 256 + 8 * 16 = 16000.
  EXPECT_EQ(file.ReadInteger("Calibration", "MaxLevel", 1), 16000);
  EXPECT_EQ(file.ReadInteger("Calibration", "Missing", 7), 7);

  // The file holds "0,2". It must read as 0.2 whether the separator passed is the point or the
  // comma.
  EXPECT_EQ(file.ReadFloat("Calibration", "MaxVoltage", 0.1, '.'), 0.2);
  EXPECT_EQ(file.ReadFloat("Calibration", "MaxVoltage", 0.1, ','), 0.2);
  EXPECT_EQ(file.ReadFloat("Range1", "CalFactorL", 1.0, '.'), 1.5);
  EXPECT_EQ(file.ReadFloat("Range1", "CalFactorR", 1.0, '.'), 1.0);

  // The key is there with an empty value. As a string that is a valid answer and the default stays
  // unused, whereas the float read above had nothing to parse and fell back to 1.0.
  EXPECT_EQ(file.ReadString("Range1", "CalFactorR", "default"), "");
  EXPECT_EQ(file.ReadString("Range1", "LabelL", "0.3V"), "0.3V");
}

// A hand-edited file: its comments, blank lines and spellings must survive every write.
const char* const EditedFile =
    "; Kalvinta settings\n"
    "[Capture]\n"
    "; where recordings go\n"
    "NameOfFile = old.csv\n"
    "SamplingType=CSV\n"
    "\n"
    "[Visible]\n"
    "Close=Close\n";

TEST(ProfileFile, WriteReplacesTheValueWhereTheKeyStands) {
  ProfileFile file = ProfileFile::FromText(EditedFile);
  // The names are passed in another case than the file's. They must find the existing line, and
  // that line keeps its own spelling and the blanks around its equals sign.
  file.WriteString("capture", "NAMEOFFILE", "new.wav");
  EXPECT_EQ(file.Text(),
            "; Kalvinta settings\n"
            "[Capture]\n"
            "; where recordings go\n"
            "NameOfFile = new.wav\n"
            "SamplingType=CSV\n"
            "\n"
            "[Visible]\n"
            "Close=Close\n");
}

// The blanks after the equals sign are the file's unless the value brings its own: writing the
// same value again, as every save does, gives the same line.
TEST(ProfileFile, WritingAValueAgainGivesTheSameLine) {
  const struct {
    const char* line;
    const char* value;
    const char* written;
  } cases[] = {
      {"SamplingType=CSV", " WAV", "SamplingType= WAV"},
      {"SamplingType= WAV", " WAV", "SamplingType= WAV"},
      {"SamplingType=   WAV", " CSV", "SamplingType= CSV"},
      {"TimeMeasure =\t s", "\tmin", "TimeMeasure =\tmin"},
      {"NameOfFile =  a.csv", "b.csv", "NameOfFile =  b.csv"},
      {"NameOfFile=", "b.csv", "NameOfFile=b.csv"},
      {"NameOfFile=  ", "b.csv", "NameOfFile=  b.csv"},
  };
  for (const auto& c : cases) {
    ProfileFile file = ProfileFile::FromText(std::string("[Capture]\n") + c.line + "\n");
    // The key is what precedes the first blank or equals sign, so "TimeMeasure =\t s" gives
    // "TimeMeasure". This works because no key in the table contains a blank.
    const std::string key(c.line, std::string_view(c.line).find_first_of(" ="));
    // The first write may change the line, the next two must not. Blanks that were added to those
    // already there would grow with each round: "SamplingType= WAV" would become "SamplingType=
    // WAV".
    for (int time = 0; time < 3; ++time) {
      file.WriteString("Capture", key, c.value);
      EXPECT_EQ(file.Text(), std::string("[Capture]\n") + c.written + "\n") << c.line << time;
    }
  }
}

TEST(ProfileFile, WriteAddsAMissingKeyAfterTheLastLineOfItsSection) {
  ProfileFile file = ProfileFile::FromText(EditedFile);
  // The section ends with an empty line before [Visible]. The new key goes above that line, next
  // to the other keys, so the gap between the sections stays.
  file.WriteInteger("Capture", "SamplingPeriod", 2);
  file.WriteString("Visible", "Browse", "Browse");
  EXPECT_EQ(file.Text(),
            "; Kalvinta settings\n"
            "[Capture]\n"
            "; where recordings go\n"
            "NameOfFile = old.csv\n"
            "SamplingType=CSV\n"
            "SamplingPeriod=2\n"
            "\n"
            "[Visible]\n"
            "Close=Close\n"
            "Browse=Browse\n");
}

TEST(ProfileFile, WriteAddsAMissingSectionAtTheEnd) {
  ProfileFile file = ProfileFile::FromText("[A]\nk=1\n\n");
  file.WriteString("Capture", "NameOfFile", "captured.csv");
  // The section was created by the write before. This one must find it and append to it, not add a
  // second [Capture].
  file.WriteString("Capture", "CaptureTime", "1");
  EXPECT_EQ(file.Text(), "[A]\nk=1\n\n[Capture]\nNameOfFile=captured.csv\nCaptureTime=1\n");

  ProfileFile empty;
  empty.WriteBool("Program", "Debug", true);
  EXPECT_EQ(empty.Text(), "[Program]\nDebug=1\n");
}

TEST(ProfileFile, WriteGoesToTheKeyAndSectionThatReadsSee) {
  ProfileFile file = ProfileFile::FromText("[A]\nk=1\nk=2\n[a]\nk=3\nj=4\n");
  // The first k changes from 1 to x; the later k=2 and the k=3 under [a] stay, since a read would
  // not reach them.
  file.WriteString("A", "k", "x");
  // j exists under [a], but a read of A stops at the first section. Changing j=4 there would leave
  // the new value unreadable, so j is added to the first section.
  file.WriteString("A", "j", "y");
  EXPECT_EQ(file.Text(), "[A]\nk=x\nk=2\nj=y\n[a]\nk=3\nj=4\n");
}

TEST(ProfileFile, AValueWithALineBreakStaysOnItsLine) {
  ProfileFile file = ProfileFile::FromText("[Capture]\nNameOfFile=a.csv\n");
  // A carriage return and a line feed each become one blank, hence the two blanks expected after
  // "b.csv". Written as they are, they would start a real [Program] section with a Debug key.
  file.WriteString("Capture", "NameOfFile", "b.csv\r\n[Program]\nDebug=1");
  file.WriteString("Capture", "CaptureTime", "5\n6");
  const ProfileFile reread = ProfileFile::FromText(file.Text());
  EXPECT_EQ(reread.ReadValue("Capture", "NameOfFile"), "b.csv  [Program] Debug=1");
  EXPECT_EQ(reread.ReadValue("Capture", "CaptureTime"), "5 6");
  EXPECT_EQ(reread.ReadValue("Program", "Debug"), std::nullopt);
}

TEST(ProfileFile, WrittenValuesReadBackThroughTheText) {
  ProfileFile file;
  file.WriteString("Capture", "NameOfFile", "/home/user/my data.csv");
  // The leading blank is written to the file but does not come back: reading strips the blanks
  // around an unquoted value, so "WAV" is expected below.
  file.WriteString("Capture", "SamplingType", " WAV");
  file.WriteInteger("Capture", "SamplingPeriod", INT32_MIN);
  file.WriteBool("Capture", "Flag", false);
  // In binary, 0.1 + 0.2 is not the double nearest to 0.3. The exact comparison below therefore
  // fails if the written text drops digits.
  file.WriteFloat("Capture", "Voltage", 0.1 + 0.2, ',');
  const ProfileFile reread = ProfileFile::FromText(file.Text());
  EXPECT_EQ(reread.ReadString("Capture", "NameOfFile", ""), "/home/user/my data.csv");
  EXPECT_EQ(reread.ReadString("Capture", "SamplingType", ""), "WAV");
  EXPECT_EQ(reread.ReadInteger("Capture", "SamplingPeriod", 0), INT32_MIN);
  EXPECT_FALSE(reread.ReadBool("Capture", "Flag", true));
  EXPECT_EQ(reread.ReadFloat("Capture", "Voltage", 0.0, ','), 0.1 + 0.2);
}

TEST(ProfileFile, TextKeepsTheFilesOwnLineEndAndByteOrderMark) {
  const std::string crlf = "\xEF\xBB\xBF[A]\r\n; note\r\nk=1\r\n";
  EXPECT_EQ(ProfileFile::FromText(crlf).Text(), crlf);

  ProfileFile file = ProfileFile::FromText(crlf);
  // Both added lines, header and key, must end in CRLF like the rest of the file.
  file.WriteString("B", "j", "2");
  EXPECT_EQ(file.Text(), "\xEF\xBB\xBF[A]\r\n; note\r\nk=1\r\n[B]\r\nj=2\r\n");

  // A last line without a line end gains one, so unchanged text is not always returned byte for
  // byte.
  EXPECT_EQ(ProfileFile::FromText("[A]\nk=1").Text(), "[A]\nk=1\n");
}

}  // namespace
