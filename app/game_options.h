#pragma once
// The command line of grappler and grappler-editor, read before anything
// opens: --help, --version, and options the game does not know.

// -1 when the program goes on with its command line. Otherwise the exit
// status, the answer printed: 0 after --help (the usage on stdout) or
// --version, 2 after an option the program does not know (named on stderr).
// --host, --join and --replay, which come first, bring their own checks.
int answerProgramOptions(int argc, char** argv, bool editor);
