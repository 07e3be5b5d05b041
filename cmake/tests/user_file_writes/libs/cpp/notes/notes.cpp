// A library that saves the user's notes the unsafe way: emptied in place.
#include <fstream>
#include <string>

void SaveNotes(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}
