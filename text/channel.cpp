/*
 * Text gathers in a channel's pending string while its column advances, and leaves through drain,
 * either on flushChannel or once kFlushSize bytes wait. With no file descriptor nothing is drained
 * and the text stays whole. The first failed write is kept in error, and from then on each flush
 * discards what waits.
 */
#include "text/channel.h"

#include <unistd.h>

#include <cerrno>

#include "text/number_format.h"

namespace cometpos {

namespace {

// A channel is flushed by itself once this much waits in it.
constexpr std::size_t kFlushSize = std::size_t{1} << 16;

void append(Channel& channel, std::string_view bytes, int columns) {
  channel.pending.append(bytes);
  channel.column += columns;
  if (channel.fd >= 0 && channel.pending.size() >= kFlushSize) flushChannel(channel);
}

// Writes all of the channel's pending text, resuming interrupted and short writes.
bool drain(Channel& channel) {
  std::size_t done = 0;
  while (channel.error == 0 && done < channel.pending.size()) {
    const ssize_t written =
        ::write(channel.fd, channel.pending.data() + done, channel.pending.size() - done);
    if (written < 0) {
      if (errno != EINTR) channel.error = errno;
    } else {
      done += static_cast<std::size_t>(written);
    }
  }
  // Cleared after a failure too, so that a channel that can no longer be written does not grow
  // without end.
  channel.pending.clear();
  return channel.error == 0;
}

}  // namespace

void printText(Channel& channel, KnownText text) { append(channel, text.bytes, text.columns); }

void printString(Channel& channel, std::string_view text) { append(channel, text, columnsOf(text)); }

void printNumber(Channel& channel, float value) {
  char text[kNumberTextSize];
  const std::size_t size = formatNumber(value, text);
  append(channel, {text, size}, static_cast<int>(size));
}

void endLine(Channel& channel) {
  channel.pending += '\n';
  channel.column = 1;
  if (channel.fd >= 0 && channel.pending.size() >= kFlushSize) flushChannel(channel);
}

void tabTo(Channel& channel, int column) {
  // A column already reached or passed gets no blanks; from column 1, a tab to 10 writes 9.
  if (channel.column >= column) return;
  channel.pending.append(static_cast<std::size_t>(column - channel.column), ' ');
  channel.column = column;
}

void formFeed(Channel& channel) { printText(channel, "\f"); }

void printLine(Channel& channel, const Line& line) {
  append(channel, {line.bytes, line.size}, line.columns);
  endLine(channel);
}

bool flushChannel(Channel& channel) {
  // The result is not used: this channel is still written when the first one fails. The links must
  // not form a ring, or this would never return.
  if (channel.flushedFirst) flushChannel(*channel.flushedFirst);
  if (channel.fd < 0) return channel.error == 0;
  return drain(channel);
}

}  // namespace cometpos
