#pragma once
// What a screen reader says about the main window: a Swedish name and
// description for every control, the symbol labels ("≤ Re c ≤") tied to
// their fields as buddies, the picture described by the view it shows and
// its render's progress as its value. The status bar announces its own
// changes (platform::StatusBar).

namespace vortelia {

class TfrmMain;

void DescribeControls(TfrmMain &form);

} // namespace vortelia
