/**
 * The route a page address names. Every page file is the same shell, and a
 * page may be opened by its file name ("/tai-game.html",
 * "/adminManager/users.html", "/index.html") as well as by its route, so the
 * file-name forms are reduced to the route before the router sees them.
 */
export function routePathOf(pathname: string): string {
  let path = pathname || '/';
  if (path.endsWith('/index.html')) {
    path = path.slice(0, -'index.html'.length);
  } else if (path.endsWith('.html')) {
    path = path.slice(0, -'.html'.length);
  }
  return path || '/';
}
