import { Component, type ReactNode } from 'react';

interface Props {
  /** A new value (the next address) clears a shown failure. */
  resetKey: string;
  children: ReactNode;
}

interface State {
  failure: { message: string } | null;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return typeof error === 'string' ? error : String(error);
}

/**
 * Shows a route that failed to render (a page whose code did not arrive,
 * say) as an error in place of the page, instead of an empty window; moving
 * to another address tries again.
 */
export class RouteErrorBoundary extends Component<Props, State> {
  override state: State = { failure: null };

  static getDerivedStateFromError(error: unknown): State {
    return { failure: { message: messageOf(error) } };
  }

  override componentDidUpdate(previous: Props) {
    if (previous.resetKey !== this.props.resetKey && this.state.failure) this.setState({ failure: null });
  }

  override render() {
    const { failure } = this.state;
    if (!failure) return this.props.children;
    return (
      <div role="alert" className="route-error">
        <h2>Unexpected Application Error!</h2>
        <h3>{failure.message}</h3>
      </div>
    );
  }
}
