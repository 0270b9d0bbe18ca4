// Channel map ids. The slot of an id in a ChannelMapSet is id - MAP_MASTER.
#pragma once

#define MAP_MASTER 11401
#define MAP_RED 11402
#define MAP_GREEN 11403
#define MAP_BLUE 11404
#define MAP_CYAN 11405
#define MAP_MAGENTA 11406
#define MAP_YELLOW 11407
#define MAP_BLACK 11408

// No current map.
#define MAP_NONE 65535
