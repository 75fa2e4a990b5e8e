#pragma once

// Type sizes of labels and other small type in the windows. The windows are
// laid out in their design's units, one point to a pixel, and a type size of
// the design is given in the same points: a control takes it as that many
// pixels. So the same size looks the same in every window, and a label's
// text keeps to the room its place was given, whatever the resolution of
// the screen.

class QLabel;
class QWidget;

namespace controls {

// The control's font at the design's size `points`.
void set_type_size(QWidget* control, int points);

// The label's font at `points`, made a pixel smaller at a time (not below
// kSmallestType) while its text is wider than `width`; a width below 0
// stands for the label's own width less a margin of 4 pixels.
inline constexpr int kSmallestType = 7;
void fit_type_size(QLabel* label, int points, int width = -1);

}  // namespace controls
