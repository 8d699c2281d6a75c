// An output channel (the console, the printer, standard output): text held
// in memory until it is flushed to its file descriptor; one with no file
// descriptor keeps everything, so that a whole run can be played in memory.
#pragma once

#include <string>
#include <string_view>

#include "text/columns.h"
#include "text/line.h"

namespace cometpos {

// An output channel with its current column, counted from 1.
struct Channel {
  std::string pending;  // written and not yet flushed; with no file, all that was written
  int fd = -1;          // where it is flushed to; -1 keeps it in memory
  int error = 0;        // errno of the first failed write; nothing is written after it
  int column = 1;
  Channel* flushedFirst = nullptr;  // flushed before this one whenever this one is
};

// Writes text; the line stays open.
void printText(Channel& channel, KnownText text);
void printString(Channel& channel, std::string_view text);

// Writes a number as "%.7g" does (a zero of either sign as "0"); the line stays open.
void printNumber(Channel& channel, float value);

// Ends the line; the column goes back to 1.
void endLine(Channel& channel);

// Writes blanks up to the column, in one piece.
void tabTo(Channel& channel, int column);

// Writes a form feed (byte 12), no line end.
void formFeed(Channel& channel);

// Writes the line and ends it.
void printLine(Channel& channel, const Line& line);

// Writes what waits in the channel (and first what waits in the channel to
// be flushed before it) to its file. False when it has failed.
bool flushChannel(Channel& channel);
}  // namespace cometpos
