# Writes a built .wasm into an ES module of its bytes, so that a page can
# import it with its other scripts and compile it as they run, with no fetch
# of its own; the .wasm itself leaves the page's folder, which serves only
# what its pages load:
#   cmake -DWASM=build/web/radon_core.wasm -DOUTPUT=build/web/radon_core_wasm.js -P embed_wasm.cmake
# Base64, decoded by the browser's own Uint8Array.fromBase64 where it has
# one: a third larger than the bytes (gzip takes the calculator's from
# 105 KB to 41 KB, against 31 KB for the .wasm itself).
execute_process(COMMAND base64 -w0 "${WASM}" OUTPUT_VARIABLE text RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "base64 could not read ${WASM}")
endif()
get_filename_component(name "${WASM}" NAME)
file(WRITE "${OUTPUT}" "// ${name}'s bytes, written by web/embed_wasm.cmake.\n"
    "const text = '${text}';\n"
    "export default Uint8Array.fromBase64 ? Uint8Array.fromBase64(text)\n"
    "  : Uint8Array.from(atob(text), (character) => character.charCodeAt(0));\n")
file(REMOVE "${WASM}")
