// The source of the target that makes the test programs' precompiled header; nothing else.
