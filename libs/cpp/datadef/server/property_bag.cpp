#include "property_bag.h"
