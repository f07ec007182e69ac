#pragma once
// What a screen reader says about the main window: a Swedish name and
// description for every control, the symbol labels ("≤ Re c ≤") tied to
// their fields as buddies, the picture described by the view it shows and
// its render's progress as its value. The status bar announces its own
// changes (platform::StatusBar).

namespace Ui {
class TfrmMain;
}

namespace vortelia {

class TfrmMain;

// Describes the controls of the form's design `ui`; what they say of the
// picture is read from `form` whenever it is asked for.
void DescribeControls(const Ui::TfrmMain &ui, const TfrmMain &form);
// The descriptions that depend on the model (the limit's range), again after a change of model.
void DescribeModel(const Ui::TfrmMain &ui, const TfrmMain &form);

} // namespace vortelia
