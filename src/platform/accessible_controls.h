#pragma once
// What assistive technology (a screen reader) learns of the controls of our
// own: the picture is a graphic whose description and value its owner
// supplies when they are read; the status bar is a status bar whose name is
// the texts of its panels, and a change of a panel's text is announced.

namespace vortelia::platform {

// Registers the accessible interfaces of PictureBox and StatusBar with Qt;
// once per process, whoever calls it first.
void InstallAccessibleControls();

} // namespace vortelia::platform
