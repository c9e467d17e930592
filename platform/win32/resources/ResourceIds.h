#pragma once

// Identifiers shared by resources.rc and the code that loads the resources. Bitmaps go by
// their names ("TAB", "PICTURE1", "PICTURE2"), the program icon by this number.
#define IDI_APP 101
