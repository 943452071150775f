// The files the quillet command reads (a statement, a saved answer): opened for reading, or a
// failure that names the file and the system's reason.
#pragma once

#include <fstream>
#include <string>

// Opens sPath in binary mode; a missing, unreadable or directory path raises std::runtime_error
// ("cannot open PATH: No such file or directory").
void cliOpenInputFile(std::ifstream& file, const std::string& sPath);
