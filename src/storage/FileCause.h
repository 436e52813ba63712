#pragma once

#include <QString>

class QFileDevice;

// Why a file could not be created or written, in the words of the program's messages ("на диске
// нет места"), for the line under a message that names the file or its folder.
QString writeCauseOf(const QFileDevice &file);
