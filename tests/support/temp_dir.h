#pragma once

#include <QString>
#include <QTemporaryDir>

// A scratch folder removed when the test ends; fails the test loudly if it cannot be made.
class TestTempDir
{
public:
    TestTempDir();
    QString path() const { return m_dir.path(); }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};
