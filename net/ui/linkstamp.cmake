# Run just before a program is linked (see pellinor_stamp_link_time): writes OUTPUT, a C++ source
# whose one function gives the time of this run in seconds since 1970 (UTC; SOURCE_DATE_EPOCH
# instead when it is set, for reproducible builds).
string(TIMESTAMP now "%s" UTC)
file(WRITE "${OUTPUT}"
  "// Written when the program is linked; do not edit.\n"
  "extern \"C\" long long PellinorLinkTime() { return ${now}; }\n")
