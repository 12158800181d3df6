#include "BatchStore.h"

bool BatchStore::InitFtpClient()
{
    m_reused = m_shared.isConnected();
    return m_reused || m_shared.InitFtpClient();
}

bool BatchStore::SendFtpFile(const QString& localPath, const QString& remoteName, Folder folder)
{
    if (m_shared.SendFtpFile(localPath, remoteName, folder))
        return true;
    if (!m_reused)
        return false;
    m_reused = false;
    return m_shared.InitFtpClient() && m_shared.SendFtpFile(localPath, remoteName, folder);
}
