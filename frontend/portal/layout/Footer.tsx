export function Footer() {
  return (
    <footer className="site-footer">
      <span>© {new Date().getFullYear()} Tavrin</span>
    </footer>
  );
}
