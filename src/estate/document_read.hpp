// Reading an estate document from a file in bounded memory: the file is read in
// chunks and decoded a record at a time, so that neither the whole text nor
// the parser's index over it is ever held; memory follows the largest record
// and the decoded document.
#pragma once

#include <cstddef>
#include <expected>
#include <string>

#include "base/error.hpp"
#include "estate/document.hpp"
#include "json/piece_scanner.hpp"
#include "json/reader.hpp"

namespace estate {

// Why a document could not be read: the file (`reading`), or its content.
struct ReadFailure {
  base::Error error;
  bool reading = false;
};

// The most bytes read whole: from a pipe, a FIFO or a device (which give their
// bytes once, so they are not decoded in pieces), or from a file whose pieces
// did not decode. A longer text is one the parser refuses whatever it holds
// (json::kLongestText), so reading stops past it: the endless bytes of
// /dev/zero or /dev/urandom, or a writer that never stops, end the run instead
// of filling the memory.
inline constexpr size_t kLongestWholeText = json::kLongestText;

// The document in the file at `path`, decoded exactly as decodeEstate decodes
// the file's whole text, with the same errors: a text that the pieces do not
// decode (malformed, a value of the wrong type, nesting deeper than a piece
// may) is read again whole, which gives decodeEstate's answer. A text read
// whole stops at `longest` bytes (kLongestWholeText, or less for a test): past
// it, the error is "PATH: more than N bytes ..." (`reading`).
std::expected<Estate, ReadFailure> readEstateFile(const std::string& path,
                                                  size_t longest = kLongestWholeText);

// The piecewise decode alone: a document from the text that `read` gives, in
// chunks of `chunk` bytes. Any error only says that the text was not decoded
// this way (its wording is not decodeEstate's); a document it gives is the one
// decodeEstate gives for the same text.
base::Result<Estate> decodeInPieces(const json::PieceScanner::ReadFn& read, size_t chunk = size_t(1)
                                                                                           << 20);

}  // namespace estate
