// The start page's illustration: a floor plan with indoor units on a field bus.
#pragma once

#include <QImage>

QImage drawStartPicture();
