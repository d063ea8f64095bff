/*
 * The constructor sets the program's name and installs a fresh Class_HKCU registry object once the
 * TempHome member has set up the directory; the destructor clears that object.
 */
#include "TempHive.h"

#include "KxReg.h"
#include "Process.h"
#include "Registry.h"

namespace kx::test {

TempHive::TempHive() {
  ApplicationNameSet("Kx-PABX");
  RegistryObjectSet(std::make_unique<Class_HKCU>());
}

TempHive::~TempHive() { RegistryObjectSet(nullptr); }

}  // namespace kx::test
