// The web build's stb: the desktop links Debian's libstb, which holds these implementations;
// a browser build compiles them here, once.
// The rectangle packer first: without it stb_truetype packs font atlases row by row, and the
// game's faces no longer fit the atlas Debian's library (which has it) packs them into.
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
#include <stb_rect_pack.h>
#include <stb_truetype.h>
