#include "datadef/server/property_bag.h"
