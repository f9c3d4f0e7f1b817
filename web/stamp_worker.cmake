# Writes the service worker for a built page: sw.js from its template with
# the list of the page's files and a version that is the SHA-256 of their
# contents, so that any change to any file gives a different sw.js, which is
# what makes browsers install the new version.
#   cmake -DTEMPLATE=web/sw.js -DFOLDER=build/web -DFILES=index.html,app.js,... -P stamp_worker.cmake
# The worker checks the files it downloads against the same digest: each
# line "NAME SHA256\n" in the order of FILES, and the SHA-256 of all lines.
string(REPLACE "," ";" files "${FILES}")
set(lines "")
set(RADON_WEB_FILES "")
foreach(file IN LISTS files)
    file(SHA256 "${FOLDER}/${file}" digest)
    string(APPEND lines "${file} ${digest}\n")
    string(APPEND RADON_WEB_FILES "'${file}', ")
endforeach()
string(REGEX REPLACE ", $" "" RADON_WEB_FILES "${RADON_WEB_FILES}")
string(SHA256 RADON_WEB_VERSION "${lines}")
configure_file("${TEMPLATE}" "${FOLDER}/sw.js" @ONLY)
