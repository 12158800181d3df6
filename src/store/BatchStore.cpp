#include "BatchStore.h"

bool BatchStore::InitFtpClient()
{
    m_reused = m_shared.isConnected();
    return m_reused || m_shared.InitFtpClient();
}

bool BatchStore::SendFtpFile(const QString& localPath, const QString& remoteName, Folder folder)
{
    return sendRenewingOnce([&] { return m_shared.SendFtpFile(localPath, remoteName, folder); });
}

bool BatchStore::sendData(const QByteArray& data, const QString& remoteName, Folder folder)
{
    return sendRenewingOnce([&] { return m_shared.sendData(data, remoteName, folder); });
}

bool BatchStore::sendRenewingOnce(const std::function<bool()>& send)
{
    if (send())
        return true;
    if (!m_reused)
        return false;
    m_reused = false;
    return m_shared.InitFtpClient() && send();
}
