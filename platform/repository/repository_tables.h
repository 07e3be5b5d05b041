// The dispatch tables of the repository's dual interfaces.
#pragma once

#include "repository_interfaces.h"

namespace repository::tables
{
// Only declared here; each is a constant table given as the second argument of com::DispatchImpl,
// as the session classes do with sessionManager through infoStore, so that each dual interface
// answers its late-bound calls from its own table.
extern const com::dispatch::InterfaceTable sessionManager;
extern const com::dispatch::InterfaceTable authenticationList;
extern const com::dispatch::InterfaceTable session;
extern const com::dispatch::InterfaceTable pluginCatalog;
extern const com::dispatch::InterfaceTable pluginInfo;
extern const com::dispatch::InterfaceTable infoStore;
extern const com::dispatch::InterfaceTable infoObjectList;
extern const com::dispatch::InterfaceTable infoObject;
extern const com::dispatch::InterfaceTable infoObjectRights;
extern const com::dispatch::InterfaceTable infoObjectFiles;
extern const com::dispatch::InterfaceTable infoObjectFile;
extern const com::dispatch::InterfaceTable reportInfoObject;
extern const com::dispatch::InterfaceTable byteArray;
extern const com::dispatch::InterfaceTable repositoryBrowser;
} // namespace repository::tables
