# Wine shows the host's symbolic links as links to folders, but cannot make any itself.
set(links ${CMAKE_CURRENT_BINARY_DIR}/links)
foreach(name IN ITEMS root/top root/sub/deep outside/linked)
    file(WRITE ${links}/${name} "")
endforeach()
file(CREATE_LINK .. ${links}/root/sub/back SYMBOLIC)
file(CREATE_LINK ../outside ${links}/root/away SYMBOLIC)
