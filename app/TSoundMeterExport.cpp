// The picture export: a click on the scope saves what it shows.
#include <QCoreApplication>

#include "app/ScopeImage.h"
#include "app/TSoundMeter.h"
#include "export/PictureExport.h"
#include "export/PictureFormat.h"
#include "platform/ui/SpeedButton.h"

namespace app {

void TSoundMeter::OscilloscopeClick() {
  Guard([this] {
    // Held, so that the picture saved is the one the user clicked on.
    if (!Hold->Down()) Hold->SetDown(true);
    HoldClick();
    if (Oscilloscope->ShowHint()) Oscilloscope->SetShowHint(false);
    QCoreApplication::processEvents();
    const QImage working = Oscilloscope->Picture().Image().copy();

    ui::SaveFileRequest request;
    request.fileName = "scope";
    request.filter = picture::PictureFilter;
    request.filterIndex = 1;
    // No default extension: a name typed without one takes that of the chosen filter entry.
    request.overwritePrompt = false;
    if (const std::optional<ui::SaveFileAnswer> answer = platform_.Prompts->SaveFile(request)) {
      const picture::ExportResult result =
          picture::ExportPicture(working, answer->fileName, answer->filterIndex);
      if (!result.ok) {
        // The display stays held, as after any failed save, until the user releases it.
        platform_.Prompts->Error(result.error);
        return;
      }
    }
    HoldClick();
    Hold->SetDown(false);
    HoldClick();
    Oscilloscope->SetShowHint(true);
  });
}

}  // namespace app
