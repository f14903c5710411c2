// A page starts no programs: the printer's command (RADLOT_PRINTER="|...")
// and the spooler's fail to start, which the printer reports as the device
// error it is.
#include "platform/os.h"

namespace os {

PrinterLine* StartPrinterCommand(const char*) { return nullptr; }

}  // namespace os
