# The layers of Korvex and what each may see. A target's include path is a folder made for it
# alone in the build, holding links to its own source folder and to the folders of the layers
# below it, and nothing else: an #include "folder/file.h" of a layer above (or beside) it names
# a file that is not there, and the compile fails. No target exports the project root.
#
# From the bottom up:
#   include   the public C header (korvex/korvex.h), seen by every layer
#   platform  files, sound device, console, signals: the system
#   module    the song model, the module readers and their byte streams
#   replay    the replay engine
#   player    one playback: block fill, mixer, the rules of a performance
#   synth     the render program and the sound generators (beside the song's layers)
#   data      the embedded module's bytes
#   library   the public API over all of the above
#   live      the device side of live play, over the public API
#   driver    the program, over the public API, live and platform
# Beside them: tools (synth, module), bench (the engine's layers), tests (everything).

set(KORVEX_LAYERS_DIR ${CMAKE_BINARY_DIR}/layers)

# korvex_sees(TARGET FOLDER...): TARGET's includes reach the public header and FOLDER... only.
function(korvex_sees target)
  set(view ${KORVEX_LAYERS_DIR}/${target})
  file(MAKE_DIRECTORY ${view})
  # Made anew at every configure; file(REMOVE) takes a link away, never what it points at.
  file(GLOB old_links LIST_DIRECTORIES true ${view}/*)
  foreach(link ${old_links})
    file(REMOVE ${link})
  endforeach()
  foreach(folder ${ARGN})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${view} ${PROJECT_SOURCE_DIR}/include)
endfunction()

# korvex_sees_everything(TARGET): the tests, which look into every layer from outside.
function(korvex_sees_everything target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/include)
endfunction()
