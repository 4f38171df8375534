# brand.sh: sourced by the release scripts. brand_value <brand-dir> <NAME>
# prints one value of <brand-dir>/brand.conf (NAME=value lines; cmake/Brand.cmake
# reads and checks the same file).
brand_value() {
  local line
  line=$(grep -E "^$2=" "$1/brand.conf" | tail -n 1) || true
  line=${line#*=}
  # surrounding blanks, as cmake/Brand.cmake strips them
  line="${line#"${line%%[![:space:]]*}"}"
  printf '%s' "${line%"${line##*[![:space:]]}"}"
}
