#pragma once
// Planted: a helper of another library that lets pending events run.
namespace hostilehelper
{
void WaitABit();
}
