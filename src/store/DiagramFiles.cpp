#include "DiagramFiles.h"

std::optional<QByteArray> downloadDiagram(FileStore& store, const StoreNames::DiagramOwner& owner)
{
    for (const QString& name : StoreNames::diagramNamesToRead(owner)) {
        std::optional<QByteArray> bytes = store.downloadftpfile(name);
        if (bytes || !store.isConnected())
            return bytes;
    }
    return std::nullopt;
}

int deleteDiagrams(FileStore& store, const QStringList& names)
{
    int removed = 0;
    for (const QString& name : names) {
        if (!store.InitFtpClient())
            return -1;
        if (store.DeleteFtpFile(name, FileStore::Folder::BillBmp))
            ++removed;
    }
    return removed;
}
