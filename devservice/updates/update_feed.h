#pragma once

namespace mirvane::devservice {
class Service;
// GET /downloads/desktop/latest.json and the packages it names, from the --updates folder:
// release.json there holds {version, notes, pub_date, platforms: {target: package file name}},
// and each package has its signature beside it as <file>.minisig.
void registerUpdateRoutes(Service &service);
} // namespace mirvane::devservice
