# The collection the file-manager tests show, sourced: one demo cartridge for every ending a
# thumbnailer is for, under names a collection would use, and one inside a .zip. File managers
# key their answer on a file's type, so the endings are what is tested.
#   demo_collection DEMO_DIR FOLDER   (FOLDER must exist)
demo_collection() {
  cp "$1/famicom/demo.nes" "$2/Famicom Game.nes" &&
  cp "$1/gameboy/demo.gb" "$2/game.gb" &&
  cp "$1/gameboy/color.gbc" "$2/game.gbc" &&
  cp "$1/superfamicom/demo.smc" "$2/game.sfc" &&
  cp "$1/superfamicom/hirom.smc" "$2/game.smc" &&
  cp "$1/pce/demo.pce" "$2/game.pce" &&
  (cd "$2" && /usr/bin/python3 -c '
import zipfile
with zipfile.ZipFile("zipped.zip", "w", zipfile.ZIP_DEFLATED) as z: z.write("game.pce", "inner/game.pce")
')
}
