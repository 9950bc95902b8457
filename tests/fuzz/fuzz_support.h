// What every fuzz target shares: a private folder for the files the readers must open, and a
// workout of whatever a reader accepted, so that a document that reads without error but breaks
// later commands is caught here as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/test_support.h"

class TTreeFile;

// Replaces `name` in the target's private folder (made once per process) with the bytes and
// returns its path.
std::string WriteInputFile(const std::string& name, const uint8_t* data, std::size_t size);

// Each input starts with ResetGlobals, so that one input cannot change how the next one runs.

// Decodes, draws and stores every profile of an accepted document. A document that stores into a
// stream the loader then refuses, or that loads back differently, aborts the run: Save followed
// by quick open would lose it.
void Exercise(const TTreeFile& document);
// Saves an accepted document as NEXUS in the private folder (it takes that file name) and reads
// the file again: a file that cannot be read back, or that reads as other profiles, aborts the run.
void SaveAndReadAgain(TTreeFile& document);
