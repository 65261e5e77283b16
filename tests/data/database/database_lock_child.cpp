// Starts the way the client does: takes the database folder lock or says who holds it and stops.
// While it holds the lock it prints "locked" and waits until its standard input closes.
#include "data/core/database/database_folder_lock.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: database_lock_child <database folder>\n");
        return 2;
    }
    DatabaseFolderLock lock(QString::fromLocal8Bit(argv[1]));
    if (!lock.tryLock()) {
        QTextStream(stderr) << "vantro: " << lock.errorMessage() << Qt::endl;
        return 3;
    }
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    std::string line;
    while (std::getline(std::cin, line)) {
    }
    return 0;
}
