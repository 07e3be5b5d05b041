/*
 * Declares outline_width, found by twice.cpp through a plain "shape.h".
 */
#pragma once

int outline_width();
