// Makes the part of the file named and writes into it by its name, as the program's writers do;
// prints its name and holds it until its input ends.
#include "platform/part_file.h"

#include <QFile>
#include <cstdio>

int main(int argc, char* argv[])
{
    if (argc != 2)
        return 2;
    const PartFile part(QString::fromLocal8Bit(argv[1]));
    if (part.fileName().isEmpty())
        return 1;
    {
        QFile written(part.fileName());
        if (!written.open(QIODevice::WriteOnly) || written.write("%PDF-1.4\n") < 0)
            return 1;
    }
    std::printf("%s\n", part.fileName().toLocal8Bit().constData());
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
