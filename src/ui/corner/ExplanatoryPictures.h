#pragma once
// The fixed explanatory pictures of the corner windows and the size
// reference: how corner segment lengths are entered, and the five handrail
// joint types. Painted here, so they scale with nothing and need no files.
#include <QImage>

// A U-shaped piece (segments a, c, b) and a straight run A, each length
// measured as the corner type prescribes.
QImage cornerInputPicture();

// The five handrail joint types of 方式二, one row each, top view.
QImage handrailJointPicture();
