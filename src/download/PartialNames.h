#pragma once

// The names of a resumable download's own files: the partial file beside its
// target and the hidden file that keeps its validator.

#include <string>

// The ".part" file a resumable download of TargetPath keeps beside it.
std::string ResumeFilePath(const std::string &TargetPath);

// The partial file's name for a target named Name: Name + ".part" while that
// and its validator's name fit a folder; a longer name is cut between
// characters and given a hash of the whole, so two targets never share one.
std::string PartialFileName(const std::string &Name);

// The hidden file beside the partial file named PartialName that keeps the
// validator (ETag or Last-Modified) of the reply its bytes came from.
std::string ValidatorFileName(const std::string &PartialName);
