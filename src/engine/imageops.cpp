#include "imageops.h"
