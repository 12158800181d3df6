#include "FileStore.h"

#include "FtpStore.h"
#include "LocalFolderStore.h"
#include "StoreLog.h"

Q_LOGGING_CATEGORY(lcStore, "guardrail.store", QtWarningMsg)

std::unique_ptr<FileStore> makeFileStore(const FtpConfig& config)
{
    if (config.usesFtp())
        return std::make_unique<FtpStore>(config);
    return std::make_unique<LocalFolderStore>(LocalFolderStore::defaultRoot(), config.billIDbmpPath,
                                              config.projectMapDocumentPath);
}
