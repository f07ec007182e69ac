#pragma once
// A drop-down list whose text cannot be typed, as the window's scheme list:
// items of a fixed height in the open list, and a mouse wheel that changes the
// selection only while the list has the keyboard focus (a wheel turned on the
// way past it must not choose a scheme, which starts or stops a render).

class QComboBox;

namespace vortelia::platform {

void MakeDropDownList(QComboBox *list, int itemHeight);

} // namespace vortelia::platform
