#pragma once
// Reading and removing a bill's diagram under every name it may be stored
// under (StoreNames: the current name first, then the older ones).
#include "FileStore.h"
#include "StoreNames.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

// The diagram of the bill: the first of its names the store holds. Needs
// InitFtpClient first. On nullopt, isConnected() tells "store unreachable"
// from "no such diagram", as downloadftpfile.
std::optional<QByteArray> downloadDiagram(FileStore& store, const StoreNames::DiagramOwner& owner);

// Removes each named file that exists (a store connection per removal, as
// DeleteFtpFile releases it). The number removed; -1 when the store could
// not be reached.
int deleteDiagrams(FileStore& store, const QStringList& names);
