/*
 * Supplies the SQLite hive file as the default settings store on this platform.
 */
#include "SqliteHive.h"

namespace kx {

std::shared_ptr<RegistryStore> DefaultRegistryStore() { return std::make_shared<SqliteHive>(); }

}  // namespace kx
