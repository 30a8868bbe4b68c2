# cmake -DPAGE=DIR -DTEMPLATE=sw.js.in -P make_service_worker.cmake
# Writes DIR/sw.js: the list of the page's files to keep for offline use, and a
# version made from their contents, so each build of the page has a cache of its own.

cmake_minimum_required(VERSION 3.20)

file(GLOB_RECURSE paths RELATIVE "${PAGE}" "${PAGE}/*")
list(FILTER paths EXCLUDE REGEX "^sw\\.js$|\\.new$")
list(SORT paths)
set(sums "")
set(names "'./'")
foreach(path IN LISTS paths)
  file(SHA256 "${PAGE}/${path}" sum)
  string(APPEND sums "${path} ${sum}\n")
  string(APPEND names ", '${path}'")
endforeach()
string(SHA256 whole "${sums}")
string(SUBSTRING "${whole}" 0 16 VERSION)
set(FILES "${names}")
configure_file("${TEMPLATE}" "${PAGE}/sw.js.new" @ONLY)
file(COPY_FILE "${PAGE}/sw.js.new" "${PAGE}/sw.js" ONLY_IF_DIFFERENT)
file(REMOVE "${PAGE}/sw.js.new")
