# The input manual names every field the deck readers name in their
# messages. The names are taken from the reader sources: the item names of
# the free-form records (ITEM, ITEM_TEXT, READ_REALS, READ_INTS and the
# per-owner name helpers), the counts checked against their limits, the text
# records and the section names. Each must occur in the manual: a name in
# capitals with underscores as `NAME` (code), any other name (a phrase such
# as "number of points") as written.
#
#   cmake -DSRC=<source dir> -DMANUAL=<docs/input.md> [-DEXTRA=<file;...>] -P manual_fields.cmake
#
# EXTRA adds sources to scan (the self-test passes a reader with a field the
# manual does not know, and expects this script to fail).
if(NOT SRC OR NOT MANUAL)
  message(FATAL_ERROR "usage: cmake -DSRC=<dir> -DMANUAL=<file> -P manual_fields.cmake")
endif()
file(GLOB readers ${SRC}/src/input/read_*.cpp)
list(APPEND readers ${SRC}/src/slab/slab_deck.cpp)
if(EXTRA)
  list(APPEND readers ${EXTRA})
endif()
file(READ ${MANUAL} manual)
# A phrase may be wrapped over two lines of the manual.
string(REGEX REPLACE "[ \t\r\n]+" " " manual "${manual}")

set(names "")
set(origin "")
macro(add_name n file)
  list(FIND names "${n}" at)
  if(at EQUAL -1)
    list(APPEND names "${n}")
    get_filename_component(base ${file} NAME)
    list(APPEND origin "${base}")
  endif()
endmacro()

# Every string literal of the text s, added as a name.
macro(add_literals s file)
  string(REGEX MATCHALL "\"[^\"]+\"" lits "${s}")
  foreach(l IN LISTS lits)
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" l "${l}")
    add_name("${l}" ${file})
  endforeach()
endmacro()

foreach(f IN LISTS readers)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "reader source not found: ${f}")
  endif()
  file(READ ${f} text)
  # Brackets would be read as list syntax by later list operations.
  string(REPLACE "[" "<" text "${text}")
  string(REPLACE "]" ">" text "${text}")
  string(REPLACE ";" "@" text "${text}")
  set(patterns
      "ITEM\\([^\"(),]+, *\"[^\"]+\"\\)"                 # ITEM(x, "NAME")
      "[^A-Za-z_]nm?\\([0-9]+, *\"[^\"]+\""              # n(0, "NAME", owner), nm(...)
      "READ_(REALS|INTS)\\([^@]*\"[^@]*@"                # READ_REALS(d, v, n, "NAME")
      "const char\\* row = [^@]*@"                      # a row name chosen before READ_REALS
      "READ_TEXT\\([^@]*\"[^\"]+\"\\)"                   # READ_TEXT(d, out, len, "what")
      "CHECK_COUNT\\(run, deck, \"[^\"]+\""              # CHECK_COUNT(run, deck, "NAME", ...)
      "read_count\\(run, deck, \"[^\"]+\""
      "item_of\\(\"[^\"]+\""
      "LIST_NAMES names = {[^}]*}"                      # names of the case and combination lists
      "READ_HEADER\\(run, deck, \"[^\"]+\""              # section names
      "section = \"[^\"]+\""
      "\"SLAB DECK [A-Z ]+\"")
  foreach(p IN LISTS patterns)
    string(REGEX MATCHALL "${p}" hits "${text}")
    foreach(h IN LISTS hits)
      # Only the literal that names the item: not the file label of READ_TEXT.
      string(REGEX REPLACE "^READ_TEXT\\([^\"]*" "" h "${h}")
      add_literals("${h}" ${f})
    endforeach()
  endforeach()
endforeach()

# The extraction must keep working as the readers change: a few names that
# every version of the readers has.
foreach(n CONNECTY USE_ALT_TOL TOP_PROPERTIES NPILES NLC OUTPUT_SELECT TOLER)
  list(FIND names "${n}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the field-name extraction no longer finds ${n}; fix tests/docs/manual_fields.cmake")
  endif()
endforeach()

set(missing "")
list(LENGTH names count)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  list(GET names ${i} n)
  list(GET origin ${i} o)
  if(n MATCHES "^[A-Z][A-Z0-9_]*$")
    string(FIND "${manual}" "`${n}`" a)
    string(FIND "${manual}" "`${n}(" b)
    if(a EQUAL -1 AND b EQUAL -1)
      list(APPEND missing "`${n}` (${o})")
    endif()
  else()
    string(FIND "${manual}" "${n}" a)
    if(a EQUAL -1)
      list(APPEND missing "\"${n}\" (${o})")
    endif()
  endif()
endforeach()

if(missing)
  list(JOIN missing "\n  " text)
  message(FATAL_ERROR "fields named by the deck readers but not in ${MANUAL}:\n  ${text}")
endif()
message(STATUS "${count} reader field names, all in ${MANUAL}")
if(LIST)
  list(JOIN names "\n" text)
  message(STATUS "${text}")
endif()
