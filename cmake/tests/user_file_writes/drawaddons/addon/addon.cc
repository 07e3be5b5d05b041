// An add-on that saves documents through libraries that write a path themselves.
#include <gsf/gsf.h>
#include <libxml/tree.h>
#include <xlsxwriter.h>

void SaveAll(const char* path, xmlDocPtr document)
{
    xmlSaveFile(path, document);
    xmlSaveFormatFileEnc(path, document, "UTF-8", 1);
    xmlTextWriterPtr writer = xmlNewTextWriterFilename(path, 0);
    GsfOutput* output = gsf_output_stdio_new(path, nullptr);
    lxw_workbook* workbook = workbook_new(path);
}
