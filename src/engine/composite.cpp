#include "composite.h"
