# The game folder: the program's working directory, holding the default data set that the
# tools generate. Data builders add their outputs to the gamedata target with
# qel2_game_file(<generated file> <command...>).
set(QEL2_GAME_DIR "${CMAKE_BINARY_DIR}/game")
file(MAKE_DIRECTORY "${QEL2_GAME_DIR}")
add_custom_target(gamedata ALL)
