#pragma once

#include <map>
#include <optional>
#include <string>

namespace mixer {

// What this run changed of the lines that are the user's (a sound server's source, a card's
// control), kept on disk while it runs, so that the next start gives back what a run that was
// killed could not. Each run has a file of its own, lines-PID in the journal's folder, with one
// record a line: "KEY<tab>RECORD". A mixer keeps the record of the lines it changed under its
// key at its first change and forgets it once it has given them back; the file is replaced
// safely at each change and removed when the last record is forgotten, so a clean end leaves
// nothing.
class LineJournal {
 public:
  // $XDG_RUNTIME_DIR/kalvinta, the session's own folder, gone at logout; empty when the
  // variable is not set or is not an absolute path.
  static std::string DefaultFolder();

  // A journal in folder, made (for this user only) at the first record; an empty folder keeps
  // nothing on disk. Takes in the records of the runs that left a file there and are no longer
  // running, and removes their files: what they left is given back once, or not at all.
  explicit LineJournal(std::string folder);

  // The record that a run no longer running left under key, once; nothing after that.
  std::optional<std::string> TakeLeft(const std::string& key);
  // The record of key stays on disk, and a mixer of that key made later in this run takes it
  // over (TakeReleased): one gone with its sound server hands what it is to give back to the
  // mixer that comes with the server's return.
  void Release(const std::string& key);
  // The record that this run released under key, once; it stays kept, now the taker's.
  std::optional<std::string> TakeReleased(const std::string& key);
  // Keys and records hold neither tabs nor line ends; one that does is not kept.
  void Keep(const std::string& key, const std::string& record);
  void Forget(const std::string& key);

 private:
  void ReadLeft();
  void Write();

  std::string folder_;
  std::string path_;  // this run's file
  std::map<std::string, std::string> records_;
  std::map<std::string, std::string> left_;      // by key, of runs no longer running
  std::map<std::string, std::string> released_;  // by key, of this run
};

}  // namespace mixer
